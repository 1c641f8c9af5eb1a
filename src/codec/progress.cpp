#include "codec/progress.h"

namespace zavo {

int thread_get_buffer(DecoderContext* context, ProgressFrame* picture, int flags) {
  picture->owner = context;
  return codec_get_buffer(context, picture->frame, flags);
}

void thread_release_buffer(DecoderContext* /*context*/, ProgressFrame* picture) {
  if (!picture->frame || !picture->frame->plane_refs[0]) return;
  buffer_unref(&picture->progress);
  picture->owner = nullptr;
  frame_unref(picture->frame);
}

}  // namespace zavo
