// The dialogue: one equation per pass until a key other than Space.
#pragma once

// Runs the dialogue on the console, which must be open, and returns the exit status: 0, or 1
// where output could not be written or the keyboard has gone.
int dialogue();
