// The "New chat" dialog: the contacts that match, the people found, and Enter to pick.
import { useEffect, useState, type KeyboardEvent, type ReactNode } from "react";
import { searchUsers, type FoundUser } from "../engine/people";
import { translate } from "../i18n";
import { Dialog, SearchField } from "../kit";
import { DialogFooter } from "./DialogFooter";
import { useDelayedAnswer } from "./delayed-answer";
import { enterPick, loadContacts, matchingContacts, newChatQuery, newChatStatus, otherPeople, PEOPLE_MIN_CHARS, type Contact } from "./new-chat";
import { PeerRow } from "./PeerRow";
import { PEOPLE_DELAY } from "./search-plan";
import "./dialogs.css";
import "./search-panel.css";

export interface NewChatDialogProps {
  /** A picked user name, handled as submitted; the caller closes the dialog. */
  onPick: (username: string) => void;
  onClose: () => void;
  contacts?: () => Promise<Contact[]>;
  searchPeople?: (query: string) => Promise<FoundUser[]>;
}

const NO_PEOPLE: FoundUser[] = [];

function PersonChoice({ user, name, onPick }: { user: FoundUser; name?: string; onPick: (username: string) => void }) {
  return (
    <PeerRow
      userId={user.id}
      badges={user.badges}
      nameOf={(profileName) => name || profileName || `@${user.username}`}
      preview=""
      previewOf={(profileName) => (name || profileName ? `@${user.username}` : "")}
      onClick={() => onPick(user.username)}
    />
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <>
      <h3 className="tw-section-heading">{title}</h3>
      {children}
    </>
  );
}

export function NewChatDialog({ onPick, onClose, contacts: readContacts = loadContacts, searchPeople = searchUsers }: NewChatDialogProps) {
  const [text, setText] = useState("");
  const [contacts, setContacts] = useState<Contact[] | null>(null);

  useEffect(() => {
    let live = true;
    readContacts().then(
      (loaded) => live && setContacts(loaded),
      () => live && setContacts([]),
    );
    return () => {
      live = false;
    };
  }, [readContacts]);

  const query = newChatQuery(text);
  const people = useDelayedAnswer(query.length >= PEOPLE_MIN_CHARS ? query : null, PEOPLE_DELAY, searchPeople, NO_PEOPLE);
  const shownContacts = matchingContacts(contacts ?? [], query);
  const shownPeople = otherPeople(people.answer ?? NO_PEOPLE, shownContacts);
  const status = newChatStatus({
    loaded: contacts !== null,
    anyContacts: (contacts ?? []).length > 0,
    anyShown: shownContacts.length + shownPeople.length > 0,
    query,
    searching: people.waiting,
  });
  const pick = (username: string) => onPick(username);
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    const picked = enterPick(shownContacts, shownPeople, query);
    if (picked !== null) pick(picked);
  };

  return (
    <Dialog title={translate("New chat")} onCancel={onClose} initialFocus={(dialog) => dialog.querySelector("input")} className="tw-pick-dialog">
      <SearchField
        label={translate("Search people")}
        placeholder={translate("Name or @username")}
        autoComplete="off"
        spellCheck={false}
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="tw-pick-list">
        {contacts !== null && shownContacts.length > 0 && (
          <Section title={translate("Contacts")}>
            {shownContacts.map((contact) => (
              <PersonChoice key={contact.id} user={contact} name={contact.name} onPick={pick} />
            ))}
          </Section>
        )}
        {shownPeople.length > 0 && (
          <Section title={translate("People")}>
            {shownPeople.map((user) => (
              <PersonChoice key={user.id} user={user} onPick={pick} />
            ))}
          </Section>
        )}
        {status !== null && (
          <p className="tw-pick-status" role="status">
            {status}
          </p>
        )}
      </div>
      <DialogFooter onCancel={onClose} />
    </Dialog>
  );
}
