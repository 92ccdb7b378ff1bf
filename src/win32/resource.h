// The resources of the Windows program, named once for the resource script and the code.
#pragma once

#define ORVANDEX_ICON 1
