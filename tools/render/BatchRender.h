#pragma once

#include "RenderOptions.h"

namespace qlx::render
{
// Renders every input of a batch into options.outDir, each to a file of its
// own name, options.jobs of them at once, each through a processor of its
// own. Every output is checked before anything is rendered; a file that fails
// is reported and the others are still rendered. Returns the exit status.
int renderBatch (const RenderOptions& options);
} // namespace qlx::render
