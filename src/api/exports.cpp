// The exports of the decoder object: they check the host's arguments and translate codes.
#include <algorithm>

#include "api/decoder.h"

namespace {

constexpr int kVersion = 3176824;

// Gives the export's result.
int report(int code, int* err) {
  // The export itself tells only success or failure; the detailed code goes through err, which may
  // be null.
  if (err) *err = code;
  return code == ZAVO_OK ? ZAVO_OK : ZAVO_ERR_FAILED;
}

// A recorded code outranks that of the call itself.
int report(const ZavoDecoder& dec, int code, int* err) {
  return report(dec.error() != ZAVO_OK ? dec.error() : code, err);
}

}  // namespace

int zavo_dec_get_version_4(void) { return kVersion; }

ZavoDecoder* zavo_dec_init_4(int out_format, ZavoFrameCallback callback, void* user, int* err) {
  zavo::MemPtr<ZavoDecoder> dec = zavo::mem_new<ZavoDecoder>();
  if (dec) dec->init(out_format, callback, user);
  report(dec ? dec->error() : ZAVO_ERR_NO_MEMORY, err);
  // After a failed init the host still gets the object, and has to uninit it. Null means that the
  // object itself could not be allocated.
  return dec.release();
}

int zavo_dec_uninit_4(ZavoDecoder* dec) {
  if (!dec) return ZAVO_ERR_FAILED;
  zavo::MemDelete()(dec);
  return ZAVO_OK;
}

int zavo_dec_decode_buffer_4(ZavoDecoder* dec, const void* data, int len, int flags, ZavoFrame** out,
                             int* err) {
  if (!dec) return report(ZAVO_ERR_NO_MEMORY, err);
  // Cleared first, so that a call that delivers no frame leaves null rather than the frame of an
  // earlier call.
  if (out) *out = nullptr;
  if (!data && len > 0) return report(*dec, ZAVO_ERR_OTHER, err);
  // A negative length counts as zero. An empty piece adds nothing, but the call still goes on with
  // the bytes already held.
  const zavo::ByteSpan piece(static_cast<const uint8_t*>(data), std::max(len, 0));
  const int code = dec->decode_buffer(piece, flags, out);
  // A code that was not recorded, such as the one for missing data, reaches the host as
  // ZAVO_ERR_OTHER.
  return report(*dec, code == ZAVO_OK ? ZAVO_OK : ZAVO_ERR_OTHER, err);
}

int zavo_dec_rewind_buffer_4(ZavoDecoder* dec) {
  if (!dec) return ZAVO_ERR_BAD_ARGUMENT;
  // An error recorded earlier outlives the rewind.
  dec->rewind();
  return ZAVO_OK;
}

int zavo_dec_get_option_4(ZavoDecoder* dec, int option, void* out, unsigned out_size, const int* in,
                          unsigned in_size, int* err) {
  if (!err) return ZAVO_ERR_FAILED;
  if (!dec) return report(ZAVO_ERR_NO_MEMORY, err);
  return report(*dec, dec->get_option(option, out, out_size, in, in_size), err);
}
