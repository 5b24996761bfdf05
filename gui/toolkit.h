// Everything an editor built on our toolkit needs, in one include.
#pragma once

#include "gui/aeffguieditor.h"
#include "gui/bitmap.h"
#include "gui/control.h"
#include "gui/controlListener.h"
#include "gui/drawContext.h"
#include "gui/editorInterface.h"
#include "gui/frame.h"
#include "gui/geometry.h"
#include "gui/knob.h"
#include "gui/movieButton.h"
#include "gui/platformWindow.h"
#include "gui/splashScreen.h"
#include "gui/view.h"
