#include "editor/orvexchoosers.h"

#include <QObject>

namespace {
OrvexChooserOpener &Opener() {
    static OrvexChooserOpener opener;
    return opener;
}
} // namespace

void SetOrvexChooserOpener(OrvexChooserOpener opener) {
    Opener() = std::move(opener);
}

bool OpenOrvexChooser(const OrvexChooserRequest &request) {
    if (!Opener())
        return false;
    Opener()(request);
    return true;
}

OrvexChooserTarget *FindOrvexChooserTarget(QObject *from) {
    for (QObject *object = from; object; object = object->parent())
        if (auto *target = dynamic_cast<OrvexChooserTarget *>(object))
            return target;
    return nullptr;
}
