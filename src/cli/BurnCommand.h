#pragma once

#include "CliArguments.h"

namespace qm::cli {

// "burn": makes an audio CD of the files and the items of Items Lists of the command line, one
// track each, in order, with the Audio CD Burner's run: every item is converted to 44100 Hz
// stereo WAV in a temporary folder, then written as a CUE sheet and its BIN (--image) or to the
// disc in a writer (--drive KEY, --speed N). Log lines are printed as they come. Ctrl-C aborts
// the conversion or the burn; the temporary folder is removed at the end in every case.
//
// Exit status: 0 the image or the disc was written, 1 the run failed or was interrupted, 2 a
// usage error (no items, a list that cannot be read, an unknown drive or speed, an image that
// may not be replaced).
int runBurnCommand(const CliArguments &arguments);

} // namespace qm::cli
