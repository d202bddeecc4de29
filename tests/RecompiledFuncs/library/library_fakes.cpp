// Fakes of what the library routines call.
#include "fakes.h"

ZRV_FAKE(__osDisableInt_zrv)
ZRV_FAKE(__osRestoreInt_zrv)
ZRV_FAKE(osVirtualToPhysical_zrv)
ZRV_FAKE(func_80097570)
ZRV_FAKE(func_80096A90)
ZRV_FAKE(func_8009A560)
ZRV_FAKE(osCreateMesgQueue_zrv)
ZRV_FAKE(osSendMesg_zrv)
