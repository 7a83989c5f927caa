// The program's dialog templates and menus, and the pictures built in with
// them. A program or test that opens the program's panels adds them to the
// windowing layer's registry once, before the first panel is made.
#pragma once

class TTemplateRegistry;

// Adds every template of resources/*templates.cpp to reg (generated).
void registerAllTemplates(TTemplateRegistry& reg);

// Adds the program's templates to the layer's registry; later calls do
// nothing.
void registerProgramTemplates();
