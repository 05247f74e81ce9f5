/* The device interfaces of a class, and an interface's instance ID, through
   SetupAPI, with the configuration manager's calling conventions and
   results. */
#include <windows.h>
#include <devpropdef.h>
#include <setupapi.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "cfgmgr32_standin.h"

#undef GetProcAddress

typedef DWORD CONFIGRET;
enum {
  kSuccess = 0x00,        /* CR_SUCCESS */
  kOutOfMemory = 0x02,    /* CR_OUT_OF_MEMORY */
  kFailure = 0x13,        /* CR_FAILURE */
  kBufferSmall = 0x1A,    /* CR_BUFFER_SMALL */
  kNoSuchValue = 0x25,    /* CR_NO_SUCH_VALUE */
  kNoSuchInterface = 0x37 /* CR_NO_SUCH_DEVICE_INTERFACE */
};

/* DEVPKEY_Device_InstanceId, the one property that hidapi asks an
   interface for. */
static const DEVPROPKEY kInstanceId = {
    {0x78c34fc8, 0x104a, 0x4aca, {0x9e, 0xa4, 0x52, 0x4d, 0x52, 0x99, 0x6e, 0x57}}, 256};

/* Calls visit(path, device, context) for each present interface of the
   class until it returns nonzero; that value, or 0. */
typedef int (*Visit)(const WCHAR* path, HDEVINFO set, SP_DEVINFO_DATA* device, void* context);

static int ForEachInterface(const GUID* class_guid, Visit visit, void* context) {
  HDEVINFO set =
      SetupDiGetClassDevsW(class_guid, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return -1;
  int result = 0;
  SP_DEVICE_INTERFACE_DATA entry = {sizeof entry, {0}, 0, 0};
  for (DWORD i = 0; result == 0 && SetupDiEnumDeviceInterfaces(set, NULL, class_guid, i, &entry);
       ++i) {
    DWORD needed = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &entry, NULL, 0, &needed, NULL);
    SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail = malloc(needed);
    if (!detail) {
      result = -1;
      break;
    }
    detail->cbSize = sizeof *detail;
    SP_DEVINFO_DATA device = {sizeof device, {0}, 0, 0};
    if (SetupDiGetDeviceInterfaceDetailW(set, &entry, detail, needed, NULL, &device)) {
      result = visit(detail->DevicePath, set, &device, context);
    }
    free(detail);
  }
  SetupDiDestroyDeviceInfoList(set);
  return result;
}

struct List {
  WCHAR* buffer; /* NULL: only count */
  ULONG capacity;
  ULONG used; /* characters, each path's terminator included */
};

static int AddToList(const WCHAR* path, HDEVINFO set, SP_DEVINFO_DATA* device, void* context) {
  (void)set;
  (void)device;
  struct List* list = context;
  const ULONG length = (ULONG)wcslen(path) + 1;
  if (list->buffer && list->used + length < list->capacity) {
    memcpy(list->buffer + list->used, path, length * sizeof(WCHAR));
  }
  list->used += length;
  return 0;
}

static CONFIGRET WINAPI ListSize(PULONG length, LPGUID class_guid, WCHAR* device_id, ULONG flags) {
  (void)device_id;
  (void)flags;
  struct List list = {NULL, 0, 0};
  if (ForEachInterface(class_guid, AddToList, &list) < 0) return kFailure;
  *length = list.used + 1; /* the empty string that ends the list */
  return kSuccess;
}

static CONFIGRET WINAPI ListInterfaces(LPGUID class_guid, WCHAR* device_id, WCHAR* buffer,
                                       ULONG capacity, ULONG flags) {
  (void)device_id;
  (void)flags;
  if (capacity == 0) return kBufferSmall;
  struct List list = {buffer, capacity, 0};
  if (ForEachInterface(class_guid, AddToList, &list) < 0) return kFailure;
  if (list.used + 1 > capacity) {
    buffer[0] = 0;
    return kBufferSmall;
  }
  buffer[list.used] = 0;
  return kSuccess;
}

struct InstanceQuery {
  const WCHAR* path;
  WCHAR* id; /* set when found; the caller frees it */
};

static int TakeInstanceId(const WCHAR* path, HDEVINFO set, SP_DEVINFO_DATA* device, void* context) {
  struct InstanceQuery* query = context;
  if (_wcsicmp(path, query->path) != 0) return 0;
  DWORD needed = 0;
  SetupDiGetDeviceInstanceIdW(set, device, NULL, 0, &needed);
  query->id = calloc(needed + 1, sizeof(WCHAR));
  if (!query->id) return -1;
  if (!SetupDiGetDeviceInstanceIdW(set, device, query->id, needed + 1, NULL)) {
    free(query->id);
    query->id = NULL;
    return -1;
  }
  return 1;
}

static CONFIGRET WINAPI InterfaceProperty(LPCWSTR path, const DEVPROPKEY* key, DEVPROPTYPE* type,
                                          PBYTE buffer, PULONG size, ULONG flags) {
  (void)flags;
  if (memcmp(key, &kInstanceId, sizeof kInstanceId) != 0) return kNoSuchValue;
  /* Only HID interfaces are asked for. */
  static const GUID kHidClass = {
      0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
  struct InstanceQuery query = {path, NULL};
  const int found = ForEachInterface(&kHidClass, TakeInstanceId, &query);
  if (found <= 0) return found < 0 ? kOutOfMemory : kNoSuchInterface;
  const ULONG bytes = (ULONG)((wcslen(query.id) + 1) * sizeof(WCHAR));
  *type = DEVPROP_TYPE_STRING;
  CONFIGRET result = kBufferSmall;
  if (buffer && *size >= bytes) {
    memcpy(buffer, query.id, bytes);
    result = kSuccess;
  }
  *size = bytes;
  free(query.id);
  return result;
}

/* Through void (*)(void), which any function pointer may be cast to; the
   caller casts back to the call's own type. */
typedef void (*AnyFunction)(void);

FARPROC StandinGetProcAddress(HMODULE module, LPCSTR name) {
  AnyFunction standin = NULL;
  if (strcmp(name, "CM_Get_Device_Interface_List_SizeW") == 0) standin = (AnyFunction)ListSize;
  if (strcmp(name, "CM_Get_Device_Interface_ListW") == 0) standin = (AnyFunction)ListInterfaces;
  if (strcmp(name, "CM_Get_Device_Interface_PropertyW") == 0) {
    standin = (AnyFunction)InterfaceProperty;
  }
  return standin ? (FARPROC)standin : GetProcAddress(module, name);
}
