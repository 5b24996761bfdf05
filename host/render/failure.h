// The render tool's one kind of failure: a line for the user, after "brickhut-render: ".
#pragma once

#include <string>

struct Failure {
  std::string message;
};
