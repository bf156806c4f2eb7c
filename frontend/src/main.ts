import "./styles/base.css";
import { startApp } from "./core/start";
import { uiRegistry } from "./registry";

startApp(uiRegistry());
