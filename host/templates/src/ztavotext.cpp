/*
 * Builds the property declarations of the label and text editor templates, and the decoration
 * object that both hold. The two classes have different text bases, so what they share is declared
 * by one function and kept in a ZTavoTextDecoration member rather than in a common base. A written
 * background runs from its declaration's hook through the owner's decoration to the item link,
 * which syncs.
 */
#include "ze/templates/ztavotext.h"

#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

using namespace ZTavoTemplates;

namespace {
const PropertyKey kBackground("background"), kImplicitWidth("implicitWidth", &ZTavoItem::staticMetaObject),
    kImplicitHeight("implicitHeight", &ZTavoItem::staticMetaObject);

// Zero when there is no background or the property holds another type. Insets are not counted: a
// background 120 wide with a leftInset of 5 still reports 120.
double backgroundSize(const ZObject *o, const PropertyKey &size) {
    ZTavoItem *item = itemProperty(o, kBackground);
    return item ? num(item, size) : 0.0;
}

// The palette, the background with its implicit size and the insets around it, and the pointer
// states: what every text template has besides its text.
void decorations(ZClassDecl &d, ItemWrittenHook written) {
    d.property("palette", ZMetaType(&ZTavoPalette::pointerMetaType), {},
               ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant)
        .override(ZTavoInheritedFont::property())
        .raw(linkedItemProperty("background", written))
        .computed<double>("implicitBackgroundWidth", [](const ZObject *o) { return backgroundSize(o, kImplicitWidth); },
                          {"background"})
        .computed<double>("implicitBackgroundHeight",
                          [](const ZObject *o) { return backgroundSize(o, kImplicitHeight); }, {"background"});
    for (const char *side : {"topInset", "leftInset", "rightInset", "bottomInset"}) d.property<double>(side, 0.0);
    d.property<bool>("hovered", false).property<bool>("hoverEnabled", true).property<int>("focusReason", 0);
}

// Each hook casts without a check, so it may only be given to the declaration of its own class or
// a base of the objects it serves.
void labelItemWritten(ZObject *o, const char *name) { static_cast<ZTavoLabel *>(o)->decoration().itemWritten(name); }
void editorItemWritten(ZObject *o, const char *name) {
    static_cast<ZTavoTextEditor *>(o)->decoration().itemWritten(name);
}
} // namespace

namespace ZTavoTemplates {
ZMetaObject::Data labelData() {
    ZClassDecl d("ZTavoLabel", &ZTavoText::staticMetaObject);
    decorations(d, labelItemWritten);
    return d.data();
}

ZMetaObject::Data textEditorData() {
    ZClassDecl d("ZTavoTextEditor", &ZTavoTextInput::staticMetaObject);
    decorations(d, editorItemWritten);
    d.property<ZString>("placeholderText", ZString())
        // The palette's placeholder colour until something sets its own.
        .raw(fallbackProperty<ZColor>(
            "placeholderTextColor",
            [](const ZObject *o) {
                ZTavoPalette *p = static_cast<const ZTavoTextEditor *>(o)->palette();
                return p ? p->color(ZPalette::PlaceholderText) : ZColor();
            },
            {}))
        .computed<int>("length", [](const ZObject *o) { return int(o->property("text").value<ZString>().size()); },
                       {"text"})
        // Text an input method is composing, not yet part of `text`; set by the input system.
        .property<ZString>("preeditText", ZString())
        .property<bool>("autoScroll", true);
    return d.data();
}

// Fields and areas add no properties of their own; the editor's background hook serves them too,
// since both derive from it.
ZMetaObject::Data textFieldData() { return ZClassDecl("ZTavoTextField", &ZTavoTextEditor::staticMetaObject).data(); }
ZMetaObject::Data textAreaData() { return ZClassDecl("ZTavoTextArea", &ZTavoTextEditor::staticMetaObject).data(); }
} // namespace ZTavoTemplates

ZTavoTextDecoration::ZTavoTextDecoration(ZTavoItem *owner)
    : palette_(new ZTavoPalette(owner, owner)), font_(owner),
      background_(owner, "background", "implicitBackgroundWidth", "implicitBackgroundHeight") {
    // The palette must exist before the font can follow it.
    font_.follow(palette_);
    // The property is declared read-only, so its value is put straight into the owner's storage.
    // The name must match the one declared in decorations.
    owner->setStoredValue(owner->metaObject()->indexOfProperty("palette"),
                          ZVariant(ZMetaType(&ZTavoPalette::pointerMetaType), &palette_));
}

// The name can be ignored because the background is the only linked item declared here.
void ZTavoTextDecoration::itemWritten(const char *) { background_.sync(); }

// The text base is complete before decoration_ is built, so the decoration can already use its
// owner's meta-object and storage.
ZTavoLabel::ZTavoLabel(ZObject *parent) : ZTavoText(parent), decoration_(this) {}
ZTavoTextEditor::ZTavoTextEditor(ZObject *parent) : ZTavoTextInput(parent), decoration_(this) {}
