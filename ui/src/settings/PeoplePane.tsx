import { useCallback, useEffect, useState } from "react";
import { failureText } from "../account-security/failure-text";
import { translate } from "../i18n";
import { Button } from "../kit";
import { useFormRun } from "./useFormRun";
import { listBlocked, listContacts, removeContact, unblockUser, type Person } from "../people/people";
import { Handle } from "./Handle";
import { ErrorLine } from "./ErrorLine";

interface Lists {
  contacts: Person[];
  blocked: Person[];
}

/** The settings section "people": the connections and the blocked users, each with its undo. */
export function PeoplePane() {
  const [lists, setLists] = useState<Lists | null>(null);
  const { busy, error, setError, run } = useFormRun();

  const read = useCallback(async () => {
    const [contacts, blocked] = await Promise.all([listContacts(), listBlocked()]);
    setLists({ contacts, blocked });
  }, []);

  useEffect(() => {
    read().catch((failure: unknown) => setError(failureText(failure)));
  }, [read, setError]);

  /** Each action reads both lists again. */
  const act = (action: () => Promise<void>) =>
    run(async () => {
      await action();
      await read();
    });

  const listOf = (heading: string, people: Person[] | undefined, empty: string, button: string, action: (id: string) => Promise<void>) => (
    <section className="tw-settings-section" aria-label={heading}>
      <h3 className="tw-settings-heading">{heading}</h3>
      {people === undefined ? (
        <p className="tw-settings-muted">{translate("Loading…")}</p>
      ) : people.length === 0 ? (
        <p className="tw-settings-muted">{empty}</p>
      ) : (
        <ul className="tw-settings-people">
          {people.map((person) => (
            <li key={person.id} className="tw-settings-row">
              <Handle username={person.username} />
              <Button size="sm" disabled={busy} onClick={() => void act(() => action(person.id))}>
                {button}
              </Button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );

  return (
    <div className="tw-settings-pane-body">
      {listOf(translate("Connections"), lists?.contacts, translate("None yet."), translate("Remove"), removeContact)}
      {listOf(translate("Blocked"), lists?.blocked, translate("No one."), translate("Unblock"), unblockUser)}
      <ErrorLine text={error} />
    </div>
  );
}
