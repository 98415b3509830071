// ZTavoImage: the scene's image item (`Image`). Its implicit size is the size of the image its
// `source` names among the served resources ("zrc:" URLs): the pixel size in the PNG header divided
// by the density the file name asks for ("@2x"). A source that is not served, not a PNG or damaged
// gives 0 by 0.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/zurl.h"

class ZTavoImage : public ZTavoItem {
    ZE_OBJECT
public:
    explicit ZTavoImage(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoImage*"

    struct Size {
        double width = 0, height = 0;
    };
    // The image's size as `source` names it now (read once per source).
    Size sourceSize() const;
    // The size of the served image at `source`: 0 by 0 when there is none.
    static Size imageSize(const ZUrl &source);

private:
    mutable ZUrl measured_; // the source `size_` belongs to
    mutable Size size_;
    mutable bool measuredOnce_ = false;
};
