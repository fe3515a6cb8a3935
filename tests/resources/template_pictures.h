#pragma once
// Shows each of the module's templates through the framework and takes its picture: the
// wizard pages inside the wizard sheet (watermark, header strings, header image), the
// configuration dialog with each of its three tabs.

#include <QImage>
#include <map>
#include <string>

namespace zelvanttest {

// Picture name ("203_first_page", ...) -> picture. Needs the module's resources registered
// and made current.
std::map<std::string, QImage> TakeTemplatePictures();

}  // namespace zelvanttest
