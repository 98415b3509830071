// Items of the style's implementation module ZeTavo.Controls.Ostel.impl, declared from its class
// table (zostelimplclasses.def).
#pragma once

#include "ze/tavo/ztavoscene.h"

inline constexpr char ZeOstelImplUri[] = "ZeTavo.Controls.Ostel.impl";

#define ZE_CLASS(Class, Base, declare, element) ZE_DECLARE_HOST_CLASS(Class, Base)
#include "ze/impl/zostelimplclasses.def"
#undef ZE_CLASS
