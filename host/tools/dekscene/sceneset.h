// `--set PATH=VALUE`: one write of an application into an instantiated document.
#pragma once

#include "scenetree.h"

#include "ze/dek/zdekengine.h"

#include <string>

namespace dekscene {

// Writes VALUE into the property PATH names below `root` as an application would (the
// property's binding, if any, is replaced; what depends on it is evaluated again). PATH is a
// property of the root ("down"), of an object reached through properties, ids or positions
// ("indicator.width", "background.border.color", "indicator[0].radius") or a field of a value
// type ("font.pixelSize", "icon.name"). VALUE is parsed by the property's type: numbers
// strictly, booleans true/false, colours #rrggbb/#aarrggbb, enumerations by key or value,
// enumerations by key (flags joined by '|') or by any integer, strings as given; for object
// properties `null` or `@PATH`, another object of the tree by its path (`@` the root); `null`
// also resets a value type, a colour (a palette role) or a var to undefined, and makes an object
// the control provides itself (its palette) unreadable. An object a write takes out of the tree
// is added to `detached`. False with `error` saying what is wrong and what would be right.
bool applyAssignment(ZDekEngine &engine, ZObject *root, const std::string &assignment, std::string *error,
                     DetachedList *detached = nullptr);

} // namespace dekscene
