export { joinName, MAX_NAME_CHARS, parseNameSegment, type ProfileName } from "./name-segment";
export {
  MAX_BIO_CHARS,
  MAX_PROFILE_PHOTOS,
  readOwnProfile,
  saveName,
  saveSegment,
  uploadProfilePhoto,
  type OwnProfile,
  type Profile,
  type ProfilePhoto,
} from "./own-profile";
export { deleteProfilePhoto, listOwnPhotos, removeCurrentPhoto, resealOwnProfile, setCurrentPhoto, type OwnPhoto } from "./own-photos";
export { forgetPeerProfiles, peerProfile } from "./peer-profiles";
export {
  deriveSegmentKey,
  openProfileSegment,
  sealProfileSegment,
  segmentSalt,
  UNKNOWN_FORMAT,
  type SegmentName,
} from "./segment-sealing";
export { usePeerProfile, usePhotoUrl, type PeerProfileView } from "./usePeerProfile";
