import { mountPage } from "../../layout/mountPage";
import { QrApprove } from "./QrApprove";

mountPage(<QrApprove />);
