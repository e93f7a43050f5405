#pragma once
// The program's resource bundle of icons and theme style sheets (":/Icons/",
// ":/qss/"). A static build drops the bundle unless something asks for it, so
// the program and tests call this once before the first icon is read.

void InitializeUiResources();
