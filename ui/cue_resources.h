// Resource ids of the embedded cue blocks. Plain macros, because the
// resource compiler reads this file too.
#ifndef VELTRANE_UI_CUE_RESOURCES_H
#define VELTRANE_UI_CUE_RESOURCES_H

#define IDR_PASS_DONE_CUE 201
#define IDR_LOCKED_CUE 202
#define IDR_FAILED_CUE 203

#endif
