#pragma once
// What "About Brightwick" lists: the libraries and fonts the program ships or links, each with its licence
// (the same as the package's copyright file, packaging/copyright).

#include <QString>

#include <vector>

namespace brightwick {

struct ShippedPart {
    QString name;    // "Qt 6"
    QString use;     // "the windows and controls"
    QString licence; // SPDX short form: "LGPL-3.0-only"
};

const std::vector<ShippedPart>& shippedParts();

// "Version 1.0.8"
QString aboutVersionText();

} // namespace brightwick
