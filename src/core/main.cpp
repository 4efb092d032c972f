// The program: the dialogue on the platform's console. Every way the dialogue ends comes back
// here, so the console is put back in one place.

#include "core/console.h"
#include "core/dialogue.h"

int main() {
    console::open();
    const int status = dialogue();
    console::close();
    return status;
}
