// One anonymous persona's view of the main vault: its own record under `personas`, with the main
// history key and preferences. A persona's write never changes the main record's own fields.
import { emptyPersonaContents, type VaultContents } from "./contents";
import { withVaultLock } from "./lock";
import { vault, type Vault, type VaultTransform } from "./vault";

export class PersonaVault {
  constructor(
    readonly personaId: string,
    readonly main: Vault = vault,
  ) {}

  async read(): Promise<VaultContents> {
    const contents = await this.main.read();
    return {
      ...emptyPersonaContents(),
      ...contents.personas[this.personaId],
      historyKey: contents.historyKey,
      prefs: contents.prefs,
      personas: {},
    };
  }

  async write(contents: VaultContents): Promise<void> {
    const main = await this.main.read();
    const { historyKey: _historyKey, prefs: _prefs, personas: _personas, ...record } = contents;
    await this.main.write({ ...main, personas: { ...main.personas, [this.personaId]: record } });
  }

  update<R>(transform: VaultTransform<R>): Promise<R> {
    return withVaultLock(async () => {
      const { contents, result } = await transform(await this.read());
      await this.write(contents);
      return result;
    });
  }
}
