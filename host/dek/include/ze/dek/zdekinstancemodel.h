// ZDekInstanceModel: the instances of a delegate for the rows of a model, as a view shows them.
// The model is a count of rows (an integer); each row is a ZDekModelRow whose properties are the
// row's roles (`index`, `modelData`, `display`). Each instance gets the row as its required
// `model` and the row's number as its required `index` when it is created; instances are made
// when the model, the delegate or the container (the view that shows them) changes, and only
// while there is a container.
#pragma once

#include "ze/dek/zdekcomponent.h"
#include "ze/zobject.h"
#include "ze/zstring.h"
#include "ze/zvariant.h"

#include <vector>

class ZDekModelRow : public ZObject {
    ZE_OBJECT
public:
    explicit ZDekModelRow(ZObject *parent = nullptr);
    // Row `index` whose data is `modelData`, shown as `display`.
    ZDekModelRow(ZObject *parent, int index, const ZVariant &modelData, const ZString &display);
    static const ZMetaTypeInterface pointerMetaType; // "ZDekModelRow*"
};

class ZDekInstanceModel : public ZObject {
    ZE_OBJECT
public:
    explicit ZDekInstanceModel(ZObject *parent = nullptr);
    ~ZDekInstanceModel() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZDekInstanceModel*"

    void setDelegate(ZDekComponent *delegate);
    // An integer n gives the rows 0 to n - 1 (negative counts none); any other value no rows.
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
    void clearInstances();

    ZPointer<ZDekComponent> delegate_;
    ZPointer<ZObject> container_;
    std::vector<ZDekModelRow *> rows_;
    std::vector<ZPointer<ZObject>> instances_;
};
