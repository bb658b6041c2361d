// The option records the layers below the session work with, built from the settings the
// session holds: one function per record.
#pragma once

#include "editor/editor_options.h"
#include "model/cs_type.h"
#include "preview/preview_options.h"
#include "settings/settings.h"

namespace turnel {

// What the lathe page reads: pointer size, levels, grid, tools and rearrangement.
EditorOptions EditorOptionsFrom(const Settings& s);

// What the preview mesh and texture read; dispMesh is the "Disp Mesh" switch of the view.
PreviewOptions PreviewOptionsFrom(const Settings& s, bool dispMesh);

// How a new or resized grid is laid out and first filled.
TGridOptions GridOptionsFrom(const Settings& s);

}  // namespace turnel
