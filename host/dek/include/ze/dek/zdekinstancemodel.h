// ZDekInstanceModel: the instances of a delegate for the rows of a model, as a view shows them.
// The model is anything a view shows (a count, a list, an item model); each row is a ZDekModelRow
// whose properties are the row's roles (`index`, `modelData`, `display`) and which each instance
// reads as its `model`. The instances are made by the instantiator, with its context and limit
// (the owner, a combo box, is named in its warning), when the model, the delegate or the
// container (the view that shows them) changes, and only while there is a container.
#pragma once

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekinstantiator.h"
#include "ze/zobject.h"
#include "ze/zstring.h"
#include "ze/zvariant.h"

#include <vector>

class ZDekInstanceModel : public ZObject {
    ZE_OBJECT
public:
    explicit ZDekInstanceModel(ZObject *parent = nullptr);
    ~ZDekInstanceModel() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZDekInstanceModel*"

    void setDelegate(ZDekComponent *delegate);
    // The rows of any model a view shows; none past the instantiator's limit.
    void setModel(const ZVariant &model);
    // The object the instances are created in (a view); null: none are made.
    void setContainer(ZObject *container);

    int count() const { return int(rows_.size()); }
    ZObject *row(int index) const;
    // The instance of row `index`, or null (no delegate, or it could not be created).
    ZObject *object(int index) const;
    // The text of row `index` in `role`; the row's `modelData` for an empty role.
    ZString text(int index, const ZString &role) const;

private:
    void rebuild();

    ZDekInstantiator instances_;
    ZVariant model_;
    double entries_ = 0; // what the model stands for, past the limit too
    ZPointer<ZDekComponent> delegate_;
    ZPointer<ZObject> container_;
    std::vector<ZDekModelRow *> rows_;
};
