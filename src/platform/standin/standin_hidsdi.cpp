// The calls of standin_hidsdi.h on the devices that the host opened.
#include <memory>

#include "standin_hidsdi.h"
#include "standin_state.h"

using namespace standin;

void HidD_GetHidGuid(GUID* hidGuid) { *hidGuid = kHidInterfaceGuid; }

BOOLEAN HidD_GetAttributes(HANDLE device, PHIDD_ATTRIBUTES attributes) {
  OpenDevice* open = FindDevice(device);
  if (!open) return Fail(ERROR_INVALID_HANDLE, BOOLEAN{0});
  if (!attributes || attributes->Size != sizeof(HIDD_ATTRIBUTES)) {
    return Fail(ERROR_INVALID_PARAMETER, BOOLEAN{0});
  }
  DeviceIdentity identity;
  if (!open->host->Identity(identity)) return Fail(ERROR_GEN_FAILURE, BOOLEAN{0});
  attributes->VendorID = identity.vendorId;
  attributes->ProductID = identity.productId;
  attributes->VersionNumber = identity.version;
  return 1;
}

BOOLEAN HidD_GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* preparsed) {
  OpenDevice* open = FindDevice(device);
  if (!open) return Fail(ERROR_INVALID_HANDLE, BOOLEAN{0});
  if (!preparsed) return Fail(ERROR_INVALID_PARAMETER, BOOLEAN{0});
  auto data = std::make_unique<HIDP_PREPARSED_DATA>();
  if (!open->host->ReportDescriptor(data->descriptor)) {
    return Fail(ERROR_GEN_FAILURE, BOOLEAN{0});
  }
  *preparsed = data.release();
  ++state().preparsed;
  return 1;
}

BOOLEAN HidD_FreePreparsedData(PHIDP_PREPARSED_DATA preparsed) {
  if (!preparsed) return Fail(ERROR_INVALID_PARAMETER, BOOLEAN{0});
  delete preparsed;
  --state().preparsed;
  return 1;
}
