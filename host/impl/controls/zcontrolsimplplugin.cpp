// The plugin object and exports of ZeTavo.Controls.impl.
#include "ze/impl/zcontrolsimpltypes.h"

#include "ze/dek/zdekmoduleplugin.h"

ZE_DEK_MODULE_PLUGIN(ZeTavoControlsImplPlugin, ZeControlsImplUri)
