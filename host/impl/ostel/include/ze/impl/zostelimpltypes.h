// Items of the style's implementation module ZeTavo.Controls.Ostel.impl: the busy indicator's
// spinner, the progress bar's fill and the dial's arc. They hold what the documents bind; drawing
// is the scene's business.
#pragma once

#include "ze/tavo/ztavoscene.h"

inline constexpr char ZeOstelImplUri[] = "ZeTavo.Controls.Ostel.impl";

ZE_TAVO_CLASS(ZTavoBusyIndicatorImpl, ZTavoItem)
ZE_TAVO_CLASS(ZTavoProgressBarImpl, ZTavoItem)
ZE_TAVO_CLASS(ZTavoDialImpl, ZTavoItem)
