// The call of standin_hidpi.h: the report lengths of the descriptor that
// HidD_GetPreparsedData took from the device.
#include "standin_hidpi.h"
#include "report_descriptor.h"
#include "standin_state.h"

using namespace standin;

NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA preparsed, PHIDP_CAPS caps) {
  ReportLengths lengths;
  if (!preparsed || !caps ||
      !ParseReportDescriptor(preparsed->descriptor.data(), preparsed->descriptor.size(), lengths)) {
    return HIDP_STATUS_INVALID_PREPARSED_DATA;
  }
  *caps = HIDP_CAPS{};
  caps->InputReportByteLength = lengths.input;
  caps->OutputReportByteLength = lengths.output;
  caps->FeatureReportByteLength = lengths.feature;
  return HIDP_STATUS_SUCCESS;
}
