#include "support/test_app.h"

namespace brightwick::test {

// Weak, so that the GUI test program can replace it with one that makes a QApplication.
__attribute__((weak)) std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace brightwick::test
