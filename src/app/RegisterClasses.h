#pragma once
// Fills the registrar with the classes that window descriptions may name, so the
// reanimator can build them. The application's constructor calls it once; each
// class is registered as it comes into the program.

void RegisterClasses();
