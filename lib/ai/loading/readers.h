// One reader for each family of file types. Each returns the text that follows the heading: the
// file's content or, where that cannot be had, a substitute by which the file can still be
// classified. Readers run on the calling thread, and any number may run at once.
#pragma once

#include "loading/source.h"

namespace ai {

// Word, Excel and PowerPoint: read locally, else by Moonshot. Cut to a fixed length of its own.
Text read_office(const Source& source);

// What the host's OCR optimizer reads, uncut; else the picture's size and format.
Text read_image(const Source& source);

// What the host's analyser sees; else a hint from the file's name and size.
Text read_video(const Source& source);

// The first characters as they stand, without reading the rest. Has no substitute: errors pass.
Text read_plain_text(const Source& source);

// The visible text, one phrase on each line.
Text read_html(const Source& source);

// The text layer of the first pages; else what is recognised on them; else the file's facts.
Text read_pdf(const Source& source);

Text read_epub(const Source& source);
Text read_mobi(const Source& source);  // AZW3 too.

}  // namespace ai
