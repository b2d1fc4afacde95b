// The independent MLS implementation the interoperability tests judge the core against, and the
// conversions between its objects and the wire bytes the core speaks.
import {
  acceptAll,
  createApplicationMessage,
  createCommit,
  createGroup,
  createGroupInfoWithExternalPub,
  createProposal,
  decodeMlsMessage,
  defaultCapabilities,
  defaultLifetime,
  emptyPskIndex,
  encodeMlsMessage,
  generateKeyPackage,
  getCiphersuiteFromName,
  getCiphersuiteImpl,
  joinGroup,
  joinGroupExternal,
  mlsExporter,
  processMessage,
  type CiphersuiteImpl,
  type ClientState,
  type GroupInfo,
  type KeyPackage,
  type MLSMessage,
  type PrivateKeyPackage,
  type Proposal,
} from "ts-mls";
import { createGroupInfoWithRatchetTree } from "ts-mls/createCommit.js";
import { signGroupInfo } from "ts-mls/groupInfo.js";

// version mls10, wire format mls_key_package: what a bare KeyPackage lacks to be an MLSMessage.
const KEY_PACKAGE_HEADER = new Uint8Array([0x00, 0x01, 0x00, 0x05]);

export function decodeMessage(bytes: Uint8Array): MLSMessage {
  const decoded = decodeMlsMessage(bytes, 0);
  if (!decoded || decoded[1] !== bytes.length) throw new Error("peer could not decode the message");
  return decoded[0];
}

export function encodeMessage(message: MLSMessage): Uint8Array {
  return encodeMlsMessage(message);
}

export function peerKeyPackageOf(bare: Uint8Array): KeyPackage {
  const message = decodeMessage(new Uint8Array([...KEY_PACKAGE_HEADER, ...bare]));
  if (message.wireformat !== "mls_key_package") throw new Error("not a key package");
  return message.keyPackage;
}

export function bareKeyPackage(keyPackage: KeyPackage): Uint8Array {
  return encodeMessage({ version: "mls10", wireformat: "mls_key_package", keyPackage }).slice(KEY_PACKAGE_HEADER.length);
}

let suite: Promise<CiphersuiteImpl> | null = null;
export function cipherSuite(): Promise<CiphersuiteImpl> {
  suite ??= getCiphersuiteImpl(getCiphersuiteFromName("MLS_128_DHKEMX25519_AES128GCM_SHA256_Ed25519"));
  return suite;
}

/** One member as the peer implementation holds it. */
export class Peer {
  state: ClientState | null = null;

  private constructor(
    readonly identity: Uint8Array,
    readonly keyPackage: KeyPackage,
    readonly privateKeys: PrivateKeyPackage,
    private readonly cs: CiphersuiteImpl,
  ) {}

  static async create(name: string): Promise<Peer> {
    const cs = await cipherSuite();
    const identity = new TextEncoder().encode(name);
    const made = await generateKeyPackage(
      { credentialType: "basic", identity },
      defaultCapabilities(),
      defaultLifetime,
      [],
      cs,
    );
    return new Peer(identity, made.publicPackage, made.privatePackage, cs);
  }

  get signatureKey(): Uint8Array {
    return this.keyPackage.leafNode.signaturePublicKey;
  }

  get epoch(): number {
    return Number(this.#state().groupContext.epoch);
  }

  async createGroup(groupId: Uint8Array): Promise<void> {
    this.state = await createGroup(groupId, this.keyPackage, this.privateKeys, [], this.cs);
  }

  async join(welcome: Uint8Array): Promise<void> {
    const message = decodeMessage(welcome);
    if (message.wireformat !== "mls_welcome") throw new Error("not a welcome");
    this.state = await joinGroup(message.welcome, this.keyPackage, this.privateKeys, emptyPskIndex, this.cs);
  }

  /**
   * Joins by external commit. The peer checks the GroupInfo's signature over its own form of the
   * external_pub extension, so the harness re-signs the converted GroupInfo with the signer's seed.
   */
  async joinExternal(groupInfo: Uint8Array, signerSeed: Uint8Array): Promise<Uint8Array> {
    const message = decodeMessage(groupInfo);
    if (message.wireformat !== "mls_group_info") throw new Error("not a group info");
    const { signature: _, ...tbs } = message.groupInfo;
    const info = await signGroupInfo(
      { ...tbs, extensions: tbs.extensions.map(toPeerExternalPub) },
      signerSeed,
      this.cs.signature,
    );
    const joined = await joinGroupExternal(info, this.keyPackage, this.privateKeys, false, this.cs);
    this.state = joined.newState;
    return encodeMessage({ version: "mls10", wireformat: "mls_public_message", publicMessage: joined.publicMessage });
  }

  /** A commit of adds (bare key packages) and removes (leaf indices), merged at once. */
  async commit(adds: Uint8Array[], removes: number[] = []): Promise<{ commit: Uint8Array; welcome?: Uint8Array }> {
    const proposals: Proposal[] = [
      ...adds.map((bare): Proposal => ({ proposalType: "add", add: { keyPackage: peerKeyPackageOf(bare) } })),
      ...removes.map((removed): Proposal => ({ proposalType: "remove", remove: { removed } })),
    ];
    const made = await createCommit(
      { state: this.#state(), cipherSuite: this.cs },
      { extraProposals: proposals, ratchetTreeExtension: true },
    );
    this.state = made.newState;
    return {
      commit: encodeMessage(made.commit),
      welcome: made.welcome && encodeMessage({ version: "mls10", wireformat: "mls_welcome", welcome: made.welcome }),
    };
  }

  /** A proposal to add a member (a bare key package) or remove a leaf, sent as a PrivateMessage. */
  async propose(change: { add: Uint8Array } | { remove: number }): Promise<Uint8Array> {
    const proposal: Proposal =
      "add" in change
        ? { proposalType: "add", add: { keyPackage: peerKeyPackageOf(change.add) } }
        : { proposalType: "remove", remove: { removed: change.remove } };
    const made = await createProposal(this.#state(), false, proposal, this.cs);
    this.state = made.newState;
    return encodeMessage(made.message);
  }

  async encrypt(plaintext: Uint8Array): Promise<Uint8Array> {
    const made = await createApplicationMessage(this.#state(), plaintext, this.cs);
    this.state = made.newState;
    return encodeMessage({ version: "mls10", wireformat: "mls_private_message", privateMessage: made.privateMessage });
  }

  /** Processes a group message: the application data it carried, or nothing for a handshake. */
  async process(bytes: Uint8Array): Promise<Uint8Array | null> {
    const message = decodeMessage(bytes);
    if (message.wireformat !== "mls_private_message" && message.wireformat !== "mls_public_message")
      throw new Error("not a group message");
    const result = await processMessage(message, this.#state(), emptyPskIndex, acceptAll, this.cs);
    this.state = result.newState;
    return result.kind === "applicationMessage" ? result.message : null;
  }

  /** A GroupInfo with the ratchet tree and the external public key in its standard form. */
  async groupInfo(): Promise<Uint8Array> {
    const state = this.#state();
    const own = await createGroupInfoWithExternalPub(state, [], this.cs);
    const info = await createGroupInfoWithRatchetTree(
      state.groupContext,
      state.confirmationTag,
      state,
      state.ratchetTree,
      own.extensions.map(toStandardExternalPub),
      this.cs,
    );
    return encodeMessage({ version: "mls10", wireformat: "mls_group_info", groupInfo: info });
  }

  exportSecret(label: string, length: number): Promise<Uint8Array> {
    return mlsExporter(this.#state().keySchedule.exporterSecret, label, new Uint8Array(), length, this.cs);
  }

  /** Leaf index of the member with this signature key. */
  leafOf(signatureKey: Uint8Array): number {
    const tree = this.#state().ratchetTree;
    for (let node = 0; node < tree.length; node += 2) {
      const entry = tree[node];
      if (entry?.nodeType === "leaf" && sameBytes(entry.leaf.signaturePublicKey, signatureKey)) return node / 2;
    }
    throw new Error("no such member");
  }

  #state(): ClientState {
    if (!this.state) throw new Error("peer holds no group");
    return this.state;
  }
}

// The peer carries the external_pub extension as the bare key, where the standard ExternalPub struct
// holds it as an opaque<V> (as the published test vectors show). The harness converts between the two
// rather than have the core accept the peer's form.
type PeerExtension = GroupInfo["extensions"][number];

function toStandardExternalPub(extension: PeerExtension): PeerExtension {
  if (extension.extensionType !== "external_pub") return extension;
  const key = extension.extensionData as Uint8Array;
  return { ...extension, extensionData: new Uint8Array([key.length, ...key]) };
}

function toPeerExternalPub(extension: PeerExtension): PeerExtension {
  if (extension.extensionType !== "external_pub") return extension;
  const data = extension.extensionData as Uint8Array;
  if (data[0] !== data.length - 1) throw new Error("external_pub is not an opaque<V> of the key");
  return { ...extension, extensionData: data.slice(1) };
}

export function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}
