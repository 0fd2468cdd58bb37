#pragma once
// The shared GTK fixture with the program's window classes registered and its
// window descriptions installed, for the tests of the program's own windows on
// the display.

#include "RegisterClasses.h"
#include "URegistrar.h"
#include "WindowResources.h"

#include "GtkTestFixture.h"

namespace testing_support
{
class ProgramWindowsOnGtk : public GtkFixture
{
protected:
    void SetUp() override
    {
        GtkFixture::SetUp();
        URegistrar::UnregisterAll();
        RegisterClasses();
        InstallWindowResources();
    }
};
} // namespace testing_support
