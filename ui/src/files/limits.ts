// The sizes and limits of files, photos and GIFs.
export const CHUNK_BYTES = 4_194_304;
export const CHUNK_PLAIN_BYTES = 4_194_288;
export const MAX_FILE_SIZE = 4_294_967_296;
export const SNIFF_BYTES = 262_144;
export const AUTO_PHOTO_MAX_BYTES = 8_388_608;
export const MAX_GIF_BYTES = 6_291_456;
export const PHOTO_LONG_SIDE = { standard: 1280, hd: 2560 } as const;
export const MAX_IMAGE_SIDE = 8192;
export const MAX_IMAGE_PIXELS = 40_000_000;
export const PROFILE_PHOTO_MAX_BYTES = 524_224;
export const GIF_PREVIEW_CACHE = 300;
