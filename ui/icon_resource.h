// Resource id of the program's icon (resources/veltrane.ico, drawn by
// tools/icon_generator). A plain macro, because the resource compiler reads
// this file too. The lowest id: Explorer shows the first icon of an exe.
#ifndef VELTRANE_UI_ICON_RESOURCE_H
#define VELTRANE_UI_ICON_RESOURCE_H

#define IDI_VELTRANE 1

#endif
