// A small document given as source text, loaded by the engine as an application loads one without
// a precompiled unit: read, compiled by the engine's front end, instantiated, its bindings live.
#pragma once

#include "ze/dek/zdekengine.h"
#include "ze/zurl.h"
#include "ze/zvariant.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

struct SceneDocument {
    ZDekEngine engine;
    std::unique_ptr<ZObject> root;
    std::string error;

    explicit SceneDocument(std::string source) {
        engine.setSourceReader(
            [source](const std::string &, std::string *) { return std::optional<std::string>(source); });
        root.reset(engine.create(ZUrl::fromUtf8("zrc:/scene/Fixture.dek"), &error));
    }
    // The first object of the tree (depth first, the root included) whose class name contains
    // `className`.
    ZObject *find(const char *className) const { return find(root.get(), className); }
    static ZObject *find(ZObject *from, const char *className) {
        if (!from) return nullptr;
        if (std::string_view(from->metaObject()->className()).find(className) != std::string_view::npos) return from;
        for (ZObject *child : from->children())
            if (ZObject *found = find(child, className)) return found;
        return nullptr;
    }
    void set(ZObject *object, const char *property, const ZVariant &value) {
        ASSERT_TRUE(engine.setPropertyValue(object, property, value)) << property;
    }
};

inline double num(const ZObject *o, const char *property) { return o->property(property).value<double>(); }
inline ZObject *objectIn(const ZVariant &value) {
    return value.isValid() && (value.metaType().flags() & ZMetaType::PointerToZObject)
               ? *static_cast<ZObject *const *>(value.constData())
               : nullptr;
}

template <typename T> ZVariant v(const T &value) { return ZVariant::fromValue(value); }
