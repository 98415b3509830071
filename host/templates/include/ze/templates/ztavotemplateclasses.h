// The templates that are all declaration, declared from the module's class table
// (ztavotemplateclasses.def) once the hand-written classes they derive from are declared. The
// headers of those classes include this one at their end, so that each still declares what it did.
#pragma once

#include "ze/tavo/ztavotableview.h"
#include "ze/templates/ztavobuttons.h"
#include "ze/templates/ztavocalendarview.h"
#include "ze/templates/ztavocontainers.h"
#include "ze/templates/ztavopopup.h"
#include "ze/templates/ztavoscrollattached.h"
#include "ze/templates/ztavotext.h"

#define ZE_CLASS(Class, Base, declare, element) ZE_DECLARE_HOST_CLASS(Class, Base)
#define ZE_CLASS_BY_HAND(Class, Base, declare, element)
#include "ze/templates/ztavotemplateclasses.def"
#undef ZE_CLASS
#undef ZE_CLASS_BY_HAND
