#include "lib/run.h"

int main() {
  zelto::run();
}
