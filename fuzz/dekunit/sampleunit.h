// A unit that uses every part of the format: imports, a declared property, every binding kind,
// a list, an inline component, a block, both constant forms, and bytecode with calls, jumps
// and locals. The fuzzers start from it so that mutations reach every check of the verifier.
#pragma once

#include "ze/dek/unit/unitbuilder.h"

// Builds one fixed document in memory with a single builder and returns the unit's bytes.
// Functions and objects are added first, because the indices they return are what the bindings
// carry. The root's bindings are gathered in source order and put into stored order before they
// are added. Callers test for an empty vector before using the result, and the seed writer also
// runs the verifier on it.
inline std::vector<uint8_t> dekFuzzSampleUnit() {
    using namespace dek::unit;
    ZDekUnitBuilder b;
    b.setComponentsBound(true);
    b.addImport(b.string("ZeTavo"), 0, makeLocation(1, 1));
    b.addImport(b.string("ZeTavo.Templates"), b.string("T"), makeLocation(2, 1));
    const uint32_t root = b.addObject(b.string("T.Control"), makeLocation(4, 1));
    b.object(root).id = b.string("control");
    b.object(root).idLocation = makeLocation(5, 9);
    b.addProperty(root, b.string("horizontal"), commonTypeWord(CommonType::Bool) | kTypeReadOnly, makeLocation(6, 5));

    const uint32_t f0 = b.addFunction("expression for horizontal", makeLocation(6, 5));
    {
        ZDekFunctionBuilder &f = b.function(f0);
        ZDekLabel end = f.newLabel();
        f.emitLoadContext("control");
        f.emitGetMember("edge");
        f.emitLoadContext("Ze");
        f.emitGetMember("LeftEdge");
        f.emitStrictEqual();
        // Short-circuit of `control.edge === Ze.LeftEdge || control.edge === 2`: a true first
        // comparison stays on the stack as the return value and the second is skipped.
        f.emitJumpIfTrueKeep(end);
        f.emitLoadContext("control");
        f.emitGetMember("edge");
        f.emitLoadInt8(2);
        f.emitStrictEqual();
        f.bind(end);
        f.emitReturn();
    }
    const uint32_t f1 = b.addFunction("expression for width", makeLocation(7, 5));
    {
        ZDekFunctionBuilder &f = b.function(f1);
        // `horizontal ? 1 : Math.max(parent.width * 0.5, -100000)`. Each arm leaves one value, so
        // the single return after `end` serves both.
        ZDekLabel other = f.newLabel(), end = f.newLabel();
        f.emitLoadContext("horizontal");
        f.emitJumpIfFalse(other);
        f.emitLoadConst(b.constantInteger(1));
        f.emitJump(end);
        f.bind(other);
        f.emitLoadContext("Math");
        f.emitLoadContext("parent");
        f.emitGetMember("width");
        f.emitLoadConst(b.constantDouble(0.5));
        f.emitMul();
        // Does not fit the 8-bit load used above, so the 32-bit form appears in the bytecode too.
        f.emitLoadInt32(-100000);
        f.emitCallMember("max", 2);
        f.bind(end);
        f.emitReturn();
    }
    const uint32_t f2 = b.addFunction("expression for text", makeLocation(8, 5));
    {
        ZDekFunctionBuilder &f = b.function(f2);
        f.markLine(8, 0);
        f.emitLoadContext("model");
        f.emitLoadString(u"display");
        f.emitSubscript();
        f.emitStoreLocal(0);
        f.markLine(9, 1);
        f.emitLoadLocal(0);
        f.emitLoadContext("string"); // the type, read before the cast
        f.emitAsType(u"string");
        f.emitReturn();
    }
    b.addBlock();
    const uint32_t child = b.addObject(b.string("Rectangle"), makeLocation(10, 5));
    // Index 0 stands for no type name; the `border` binding below ties this object to the root.
    const uint32_t group = b.addObject(0, makeLocation(11, 5));
    const uint32_t attached = b.addObject(b.string("ScrollBar"), makeLocation(12, 5));
    const uint32_t item1 = b.addObject(b.string("Translate"), makeLocation(13, 17));
    const uint32_t item2 = b.addObject(b.string("Rotation"), makeLocation(13, 30));
    const uint32_t handle = b.addObject(b.string("Rectangle"), makeLocation(14, 5));
    b.object(handle).flags = kObjectInlineComponentRoot | kObjectInInlineComponent;

    std::vector<ZDekBinding> source;
    // What `value` means depends on the kind: a function index for Script, a constant index for
    // Number, the value itself for Boolean, an object index for Object, GroupProperty and
    // AttachedProperty. String leaves it 0 and uses `str`.
    auto add = [&](BindingKind k, const char *name, uint32_t value, uint16_t flags, uint32_t str, uint32_t line) {
        source.push_back({name ? b.string(name) : 0, k, flags, value, str, makeLocation(line, 5), makeLocation(line, 12)});
    };
    // `horizontal` was declared with kTypeReadOnly, so its initial binding carries the matching
    // flag.
    add(BindingKind::Script, "horizontal", f0, kBindingReadOnlyInitializer, 0, 6);
    add(BindingKind::Script, "width", f1, 0, 0, 7);
    add(BindingKind::Script, "text", f2, 0, 0, 8);
    add(BindingKind::Number, "padding", b.constantDouble(6), 0, 0, 9);
    add(BindingKind::Boolean, "enabled", 1, 0, 0, 9);
    add(BindingKind::String, "color", 0, 0, b.string("#ff0000"), 9);
    add(BindingKind::Object, nullptr, child, 0, 0, 10);
    add(BindingKind::GroupProperty, "border", group, 0, 0, 11);
    add(BindingKind::AttachedProperty, "ScrollBar", attached, 0, 0, 12);
    // Two bindings of one name, both flagged as list items, give the list two elements.
    add(BindingKind::Object, "transform", item1, kBindingListItem, 0, 13);
    add(BindingKind::Object, "transform", item2, kBindingListItem, 0, 13);
    for (const ZDekBinding &x : dekStoredBindingOrder(source)) b.addBinding(root, x);
    b.addNumber(group, b.string("width"), 1, makeLocation(11, 12), makeLocation(11, 19));
    b.addInlineComponent(root, handle, b.string("Handle"), makeLocation(14, 5));
    ZDekBuildResult r = b.build();
    return r.bytes;
}
