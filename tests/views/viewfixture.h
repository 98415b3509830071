// A small application document given as source text, composed of the style's controls inside the
// views and windows an application puts them in: the engine compiles it from source, imports the
// style's module from the import path, and builds the style's documents from their compiled units
// with the binding tables (native) or without them (interpreted).
#pragma once

#include "ze/dek/zdekengine.h"
#include "ze/tavo/ztavoitem.h"
#include "ze/zurl.h"
#include "ze/zvariant.h"

#include "objecttree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace views {

inline const bool kModes[] = {true, false};
inline std::string modeName(bool native) { return native ? "native" : "interpreted"; }
// `body` as an application document that uses the style's controls.
inline std::string scene(const std::string &body) { return "import ZeTavo\nimport ZeTavo.Controls.Ostel\n" + body; }

struct App {
    ZDekEngine engine;
    std::unique_ptr<ZObject> root;
    std::string error;

    // `trace`: the engine keeps its lookup trace from the start (takeLookupTrace).
    App(std::string source, bool native, bool trace = false);
    // The object with `id` in the document; fails the test when there is none.
    ZObject *id(const char *name) const;
    // A path of property names and child-item indexes from `from`: "popup/contentItem", "0/1".
    static ZObject *at(ZObject *from, const std::string &path) { return zetest::objectAt(from, path); }
    void set(ZObject *object, const char *property, const ZVariant &value) {
        ASSERT_TRUE(engine.setPropertyValue(object, property, value)) << property;
    }
    std::string warnings();
};

inline double num(const ZObject *o, const char *property) { return o->property(property).value<double>(); }
inline int integer(const ZObject *o, const char *property) { return o->property(property).value<int>(); }
using zetest::objectOf;
template <typename T> ZVariant v(const T &value) { return ZVariant::fromValue(value); }
using zetest::findByClass;
using zetest::enumValue;

} // namespace views
