/*
 * Supplies the QApplication that widgets need; being a strong definition, it wins over the weak
 * one when linked.
 */
#include <QApplication>

#include "support/test_app.h"

namespace brightwick::test {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace brightwick::test
