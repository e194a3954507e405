/*
 * Turns a marble type into points; an unknown type is worth nothing.
 */
#include "Entity_Marble.h"

int Entity_Marble::valueOfType(int type) {
    switch (type) {
        case 1:
            return 100;
        case 2:
            return 80;
        case 3:
            return 120;
        default:
            return 0;
    }
}
