/* Forced into hidapi's hid.c: the configuration manager calls that Wine 8.0
   lacks (CM_Get_Device_Interface_PropertyW) or stubs
   (CM_Get_Device_Interface_ListW), and the list's size beside it, come from
   cfgmgr32_standin.c on SetupAPI. hid.c finds them with GetProcAddress,
   which is redirected here to a lookup that hands out the stand-ins ahead
   of cfgmgr32's own and passes every other name on. */
#ifndef PORTPOLL_BENCH_CFGMGR32_STANDIN_H
#define PORTPOLL_BENCH_CFGMGR32_STANDIN_H

#include <windows.h>

FARPROC StandinGetProcAddress(HMODULE module, LPCSTR name);

#define GetProcAddress StandinGetProcAddress

#endif
