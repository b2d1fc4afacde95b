import * as opaque from "@serenity-kit/opaque";
import { expect, it } from "vitest";
import { opaqueFinishLogin, opaqueFinishRegistration, opaqueStartLogin, opaqueStartRegistration, WrongPassword } from "./opaque";

it("registers and logs in with the same export key; a wrong password finishes with nothing", async () => {
  await opaque.ready;
  const serverSetup = opaque.server.createSetup();
  const registration = await opaqueStartRegistration("correct horse");
  const { registrationResponse } = opaque.server.createRegistrationResponse({
    serverSetup,
    userIdentifier: "u1",
    registrationRequest: registration.request,
  });
  const { record, exportKey } = await opaqueFinishRegistration("correct horse", registration.state, registrationResponse);

  const login = async (password: string) => {
    const started = await opaqueStartLogin(password);
    const { loginResponse } = opaque.server.startLogin({ serverSetup, registrationRecord: record, startLoginRequest: started.ke1, userIdentifier: "u1" });
    return opaqueFinishLogin(password, started.state, loginResponse);
  };
  const right = await login("correct horse");
  expect(right?.exportKey).toBe(exportKey);
  expect(right?.ke3).toMatch(/^[A-Za-z0-9_-]+$/);
  expect(await login("wrong horse")).toBeNull();
  expect(await opaqueFinishLogin("x", "not a state", "not a response")).toBeNull();
});

it("names a wrong password with its text", () => {
  expect(new WrongPassword()).toMatchObject({ name: "WrongPassword", message: "The password is not correct." });
});
