// An item model a document declares (elements `ItemModel` and `ItemRow` of the module "ZeTavo"):
//
//     model: ItemModel {
//         ItemRow { display: "Fruit"; ItemRow { display: "Apple"; edit: "apple" } }
//     }
//
// Each ItemRow is a row of the model's one column: its `display`, `decoration`, `edit` and
// `toolTip` are the standard roles, every property it declares besides is a role of its name,
// and the rows written inside it are its child rows. The model follows its rows (a role's value
// that changes changes the data; rows written anew make the rows again), and data written through
// the model (a view's commit) is given back to the row's property of that role.
#pragma once

#include "ze/dek/zdekmodels.h"
#include "ze/zobject.h"

#include <unordered_map>

class ZTavoItemRow : public ZObject {
    ZE_OBJECT
public:
    explicit ZTavoItemRow(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoItemRow*"
};

class ZTavoItemModel : public ZDekItemModel, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoItemModel(ZObject *parent = nullptr);
    ~ZTavoItemModel() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoItemModel*"

    bool setData(const ZDekModelIndex &index, const ZVariant &value, int role) override;
    // Makes the model's rows again from the declared ones.
    void rebuild();

private:
    struct Declared {
        ZPointer<ZObject> row;
        ZDekModelIndex index;
    };
    void add(ZObject *row, const ZDekModelIndex &parent);
    int roleOf(ZObject *row, int property);
    void unwatch();
    void propertyChanged(ZObject *object, int propertyIndex) override;

    std::unordered_map<const ZObject *, Declared> declared_; // by row element
    std::unordered_map<const void *, ZObject *> rowOfNode_;   // by the index's node
    bool syncing_ = false;
};
