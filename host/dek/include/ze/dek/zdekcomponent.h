// ZDekComponent: a piece of a document that is instantiated on demand rather than with its
// owner: a component-typed property (a delegate), an inline component, a Component element.
// Each instance gets its own id scope; context properties (index, modelData, ...) are names
// its bindings can read.
#pragma once

#include "ze/zobject.h"

#include <map>
#include <string>

class ZDekEngine;

class ZDekComponent : public ZObject {
    ZE_OBJECT
public:
    ~ZDekComponent() override;

    static const ZMetaTypeInterface pointerMetaType; // "ZDekComponent*"

    // A new instance with `parent`; null with the engine's error set on failure. `offered` values
    // go only to required properties of their names that the context does not fill (a model
    // entry's roles), so that they hide none of the names the instance's bindings read.
    ZObject *create(ZObject *parent = nullptr, const std::map<std::string, ZVariant> &contextProperties = {},
                    const std::map<std::string, ZVariant> &offered = {});
    ZDekEngine *engine() const noexcept { return engine_; }

private:
    friend class ZDekPrivateComponentAccess;
    ZDekComponent(ZDekEngine *engine, ZObject *parent);
    ZDekEngine *engine_;
    std::shared_ptr<void> document_; // engine-private
    uint32_t object_ = 0;
    std::shared_ptr<void> outerContext_; // engine-private
};
