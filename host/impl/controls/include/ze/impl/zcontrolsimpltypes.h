// Types of the module ZeTavo.Controls.impl: the `Color` helper singleton and the items the
// style's documents use as parts (IconLabel, CheckLabel, ColorImage, PaddedRectangle,
// ClippedText, ItemGroup, PlaceholderText, TumblerView), listed in zcontrolsimplclasses.def and
// declared as data in zcontrolsimpltypes.cpp; the implicit sizes use the scene's text metrics.
#pragma once

#include "ze/tavo/ztavochildren.h"
#include "ze/tavo/ztavoimage.h"
#include "ze/tavo/ztavoscene.h"
#include "ze/zcolor.h"

#include <vector>

inline constexpr char ZeControlsImplUri[] = "ZeTavo.Controls.impl";

// `Color.blend(a, b, factor)` and `Color.transparent(color, opacity)`.
class ZTavoColor : public ZObject {
    ZE_OBJECT
public:
    explicit ZTavoColor(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType;
    // a * (1 - f) + b * f per channel, alpha included; f is clamped to 0..1. Invalid when either
    // colour is invalid or f is not a number.
    static ZColor blend(const ZColor &a, const ZColor &b, double factor);
    // `color` with its alpha multiplied by `opacity` (clamped to 0..1); invalid when the colour is
    // invalid or the opacity is not a number.
    static ZColor transparent(const ZColor &color, double opacity);
};

// As large as its largest child's implicit size, and lays its children out over itself (each of a
// child's x, y, width and height that the child's own binding or an assignment wrote stays).
class ZTavoItemGroup : public ZTavoItem {
    ZE_OBJECT
public:
    explicit ZTavoItemGroup(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType;

private:
    void layOut(); // every child over the whole group
    ZTavoChildrenWatch watch_;
};

// A path view for tumblers: one instance of `delegate` for each entry of `model` (a number
// counts its entries), each given its `index` and its `modelData`, as child items of the view.
class ZTavoTumblerView : public ZTavoItem {
    ZE_OBJECT
public:
    explicit ZTavoTumblerView(ZObject *parent = nullptr);
    ~ZTavoTumblerView() override;
    static const ZMetaTypeInterface pointerMetaType;
    // Made again through the instantiator, from any model a list view shows, whenever the model
    // or the delegate changes.
    void rebuild();
    int count() const { return instances_.count(); }
    ZObject *instance(int i) const { return instances_.instance(i); }

private:
    ZDekInstantiator instances_;
};

// The classes that are all declaration.
#define ZE_CLASS(Class, Base, declare, element) ZE_DECLARE_HOST_CLASS(Class, Base)
#define ZE_CLASS_BY_HAND(Class, Base, declare, element)
#include "ze/impl/zcontrolsimplclasses.def"
#undef ZE_CLASS
#undef ZE_CLASS_BY_HAND

namespace ZTavoIconLabelLayout {
// The icon label's implicit content size (without paddings):
//   icon size  = icon.width x icon.height (negatives as 0) when the icon has a name or a source,
//                else 0 x 0;
//   text size  = the text metrics of text and font when the text is not empty, else 0 x 0;
//   IconOnly: the icon size; TextOnly: the text size;
//   TextBesideIcon: widths added, the larger height; TextUnderIcon: heights added, the larger width;
//   spacing is added between icon and text only when both are present.
struct Size {
    double width = 0, height = 0;
};
Size contentSize(const ZObject *iconLabel);
} // namespace ZTavoIconLabelLayout
