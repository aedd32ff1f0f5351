/*
 * Builds the queue on the first call; later calls share it.
 */
#include "game/ui/SliderDataRunTimeSet.h"

SliderDataRunTimeSet& SliderDataRunTimeSet::shared() {
    static SliderDataRunTimeSet queue;
    return queue;
}
