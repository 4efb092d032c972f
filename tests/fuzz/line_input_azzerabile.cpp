// The program's line buffer, with a way to empty it between two runs of the dialogue in one
// process. Its state is private to its file, so that file is compiled as part of this one.
#include "line_input.cpp"

void line_input_azzera() {
    flusso_inizio = 0;
    flusso_fine = 0;
    flusso_finito = false;
    riga.clear();
    riga.shrink_to_fit();
    riga_presi = 0;
}
