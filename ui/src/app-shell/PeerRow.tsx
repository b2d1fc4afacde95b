// A list row for a person or a chat with one, named and pictured from the peer's profile once it is read.
import { badgesOf, profileColourIndex } from "../badges";
import { ChatRow, type ChatRowProps } from "../chat-row";
import { usePeerProfile } from "../profiles/usePeerProfile";

export interface PeerRowProps extends Omit<ChatRowProps, "name" | "photo" | "onMenu"> {
  /** The peer whose profile names the row; none for the Saved Messages chat. */
  userId: string | undefined;
  /** The row's name given the profile's name ("" while unknown). */
  nameOf: (profileName: string) => string;
  /** The second line given the profile's name, when it depends on it. */
  previewOf?: (profileName: string) => string;
  onMenu?: (x: number, y: number) => void;
}

const NO_MENU = () => undefined;

export function PeerRow({ userId, nameOf, previewOf, onMenu, ...row }: PeerRowProps) {
  const profile = usePeerProfile(userId);
  const anonymous = badgesOf(row.badges).anonymous !== undefined;
  return (
    <ChatRow
      {...row}
      colorIndex={row.colorIndex ?? profileColourIndex(row.badges)}
      name={nameOf(profile.name)}
      preview={previewOf ? previewOf(profile.name) : row.preview}
      photo={anonymous ? undefined : profile.photoUrl}
      onMenu={onMenu ?? NO_MENU}
    />
  );
}
