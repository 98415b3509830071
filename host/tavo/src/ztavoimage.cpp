/*
 * Declares the image item's properties and works out its implicit size from the PNG header of the
 * resource its source names. The implicitWidth and implicitHeight getters both go through
 * sourceSize(), which keeps the last measured size with its URL, so reading both sides costs one
 * look at the resource. A source that cannot be measured yields an empty size.
 */
#include "ze/tavo/ztavoimage.h"

#include "ztavoclassdata.h"

#include "ze/tavo/ztavoscene.h"
#include "ze/zimagereader.h"
#include "ze/zresource.h"

// Defined with the module's other classes in ztavoscene.cpp.
ZMetaObject::Data ZTavoClassData::imageData() {
    auto implicit = [](double ZTavoImage::Size::*side) {
        return [side](const ZObject *o) {
            const ZTavoImage *image = ze_objectcast<ZTavoImage>(o);
            return ZVariant::fromValue(image ? image->sourceSize().*side : 0.0);
        };
    };
    return ZClassDecl("ZTavoImage", &ZTavoItem::staticMetaObject)
        .property<ZUrl>("source", ZUrl())
        .property<bool>("cache", true)
        .property<bool>("mirror", false) // drawn mirrored left to right
        .override(ZTavoDecl::fallbackProperty("implicitWidth", ZMetaType::fromType<double>(),
                                              implicit(&ZTavoImage::Size::width), {"source"}))
        .override(ZTavoDecl::fallbackProperty("implicitHeight", ZMetaType::fromType<double>(),
                                              implicit(&ZTavoImage::Size::height), {"source"}))
        .data();
}

ZTavoImage::ZTavoImage(ZObject *parent) : ZTavoItem(parent) {}

ZTavoImage::Size ZTavoImage::sourceSize() const {
    const ZUrl source = property("source").value<ZUrl>();
    // The flag tells "nothing measured yet" from a source that equals the initial measured_. A
    // failed measurement is remembered too, so the resource is not tried again until the source
    // changes.
    if (!measuredOnce_ || !(source == measured_)) {
        size_ = imageSize(source);
        measured_ = source;
        measuredOnce_ = true;
    }
    return size_;
}

ZTavoImage::Size ZTavoImage::imageSize(const ZUrl &source) {
    // Only what the resource system serves: a source never reaches the file system or the network.
    const std::string locator = source.toString().toUtf8();
    if (locator.rfind("zrc:", 0) != 0) return {};
    const std::optional<std::string> path = zResourcePathFromLocator(locator);
    if (!path) return {};
    const std::optional<std::vector<uint8_t>> bytes = zResourceRead(*path);
    if (!bytes) return {};
    const std::optional<ZImageHeader> header = zReadPngHeader(bytes->data(), bytes->size());
    if (!header) return {};
    // Pixels become layout units here: a header width of 200 at density 2 gives 100.
    const double density = zImageFileDensity(*path);
    return {header->width / density, header->height / density};
}
